/*
 * Drives the snapshot browser from end to end on a SQLite test database. Tests store rows through
 * the pedigree source or by plain SQL, then call showSnapshots while a scripted user interface
 * takes the place of the modal loop and hands the live form to the test's own function. What the
 * list paints is read back by rendering its viewport onto a recording paint device. That rendering
 * also asks for the pictures of the items in view, so tests draw, wait and draw again. The last
 * test checks the text of stored dates without a window.
 */
#include "TEnvironmentOverride.h"
#include "TSQLiteSource.h"
#include "TSnapshotFixtures.h"
#include "addons/forms/uShowSnapshots.h"
#include "database/uPedigreeSnapshots.h"
#include "foundation/uClock.h"
#include "foundation/uDateDisplay.h"
#include "model/uPedigree.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

// The snapshot browser on the drawings the pedigree source stores: the list in date order with
// its captions and footer, pictures made only for the items in view, a row that holds no
// drawing, the full-size view and its way back, and a database that cannot be read.

namespace {

using addons::TSnapshotPicture;
using addons::TSnapshotsForm;

/**
 * A paint device that keeps the texts drawn on it and counts the pictures, so that what an
 * item draws can be read back.
 */
class TDrawnTexts : public QPaintDevice
{
public:
    explicit TDrawnTexts(QSize size)
        : fSize(size)
    {}
    QPaintEngine *paintEngine() const override { return &fEngine; }
    const QStringList &texts() const { return fEngine.texts; }
    int pictures() const { return fEngine.pictures; }

protected:
    // Describes a screen of 96 dots per inch, 32 bits deep. Millimetres follow from pixels as 25.4
    // / 96, written 254 / 960 to stay in integers: 960 pixels give 254 mm.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return fSize.width();
        case PdmHeight:
            return fSize.height();
        case PdmWidthMM:
            return fSize.width() * 254 / 960;
        case PdmHeightMM:
            return fSize.height() * 254 / 960;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // This metric carries the ratio multiplied by Qt's fixed scale, so the scale itself
            // means a ratio of 1, in step with the plain metric above.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class TEngine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating what an engine lacks, so texts and
        // pixmaps arrive as such.
        TEngine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // Images count as well, because the base class turns a drawn QImage into a pixmap and
        // calls this.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++pictures; }
        // One entry is one text item, which can be less than a whole caption; a search for a
        // longer phrase has to join the entries first.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }

        QStringList texts;
        int pictures = 0;
    };

    // Mutable because paintEngine() is const in Qt's interface but has to return a pointer the
    // painter can change.
    mutable TEngine fEngine;
    QSize fSize;
};

/** What the list's visible part draws now: its texts and its count of pictures. */
struct TDrawnList
{
    QStringList texts;
    int pictures = 0;
};
// Renders the list's viewport off screen, at its present size and scroll position. This is more
// than a reading: painting an item that has no picture yet asks for it. A first call therefore
// starts the work, and a second one after waitForPictures shows the result.
TDrawnList drawnList(TSnapshotsForm &form)
{
    QWidget *viewport = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"))->viewport();
    TDrawnTexts drawn(viewport->size());
    viewport->render(&drawn);
    return {drawn.texts(), drawn.pictures()};
}

// Sends the double click alone, without the presses and releases a real mouse would add. sendEvent
// returns after the widget has handled it, so the caller can check the new state on its next line.
void doubleClick(QWidget *widget)
{
    QMouseEvent event(QEvent::MouseButtonDblClick,
                      QPointF(5, 5),
                      widget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/** Whether any Qt connection of the browser is still open. */
bool browserConnectionOpen()
{
    const QStringList names = QSqlDatabase::connectionNames();
    // The false argument matters: by default QSqlDatabase::database() opens a closed connection,
    // and the check would then report what it had just caused.
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.startsWith(QStringLiteral("Snapshots"))
               && QSqlDatabase::database(name, false).isOpen();
    });
}

// Adds the scripted user interface to the database fixture. Answers have to be queued before the
// call that shows a dialog or message, since that call does not return until it is answered. What
// was shown is recorded and adds up until ui().reset().
class SnapshotsBrowser : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        folders::makeFolder(folders::perUserDataFolder(), true);
        ui().reset();
    }
    void TearDown() override
    {
        // An answer left over means that a dialog or message the test counted on did not appear.
        EXPECT_EQ(ui().pending(), 0u);
        TSQLiteSourceTest::TearDown();
    }

    /** Stores a snapshot of family `pedigreeID` on `day`, as the pedigree window does. */
    void store(int pedigreeID, QDate day, const QString &comment, const QByteArray &svg)
    {
        // The writer is given no date, so the clock is fixed for the length of this call to set
        // the day. The 15:20 is there to be ignored: the list is expected to show the day alone.
        const TFixedClock clock(QDateTime(day, QTime(15, 20)));
        // saveSnapshot receives only the pedigree and the comment; the drawing has to lie in the
        // snapshot file before the call.
        writeFile(TPedigreeDBSource::snapshotFileName(), svg);
        TPedigree pedigree;
        pedigree.setDBPedigreeID(pedigreeID);
        // A failed ASSERT leaves this helper only. The calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(fSource->saveSnapshot(pedigree, comment));
    }
    /** A row the writer would not store: bytes that are no drawing, as an older program's. */
    void storeRaw(int key, const QString &date, const QByteArray &bytes)
    {
        QSqlQuery q(pedigreeDB());
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, snapshotDate, "
            "Comment, EMF) VALUES (?, 'tester', ?, ?, 'older', ?)")));
        q.addBindValue(key);
        q.addBindValue(fixtures::kShowcaseID);
        q.addBindValue(date);
        // A null array is bound as a NULL of byte-array type, while an empty array that is not
        // null would be bound as it is.
        q.addBindValue(bytes.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : bytes);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QString connectionString() const
    {
        return jet(fDir.filePath(QStringLiteral("PedigreeDatabase.mdb")));
    }
    /** Shows the browser of the showcase family, running `look` on it while it is shown. */
    void browse(const std::function<void(TSnapshotsForm &)> &look,
                int pedigreeID = fixtures::kShowcaseID)
    {
        // The function is queued first and runs inside showSnapshots, in place of the dialog's own
        // loop. References captured by `look` are therefore still alive, and the form must not be
        // used once showSnapshots has returned.
        ui().answerModal([&](QDialog &dialog) {
            // The cast is to a reference, so a dialog of another class throws instead of passing
            // on a null pointer.
            auto &form = dynamic_cast<TSnapshotsForm &>(dialog);
            // Showing the form lets its layout give the viewport a real size, which drawnList uses
            // for its paint device.
            form.show();
            look(form);
            return int(QDialog::Accepted);
        });
        addons::showSnapshots(connectionString(), QStringLiteral("F 101"), pedigreeID);
        // Exactly one dialog may be recorded, so a test that browses twice has to reset ui() in
        // between.
        EXPECT_EQ(ui().modals, std::vector<QString>{QStringLiteral("TSnapshotsForm")});
        // Looked at only after showSnapshots has returned, when the connection has to be closed
        // again.
        EXPECT_FALSE(browserConnectionOpen());
    }
};

} // namespace

TEST_F(SnapshotsBrowser, snapshotsAreListedInDateOrderWithTheirCaptionsAndCount)
{
    // A second family in the same table: its row must stay out of the first listing, and later
    // gives the footer in the singular.
    const int single = fixtures::kShowcaseID + 1;
    // The rows are stored as 2013, 2011, 2012, so neither the order of storing nor its reverse
    // would pass for date order.
    store(fixtures::kShowcaseID,
          QDate(2013, 1, 2),
          QStringLiteral("Review <b> & O'Brien"),
          snapshots::drawing(300, 120, "red"));
    store(fixtures::kShowcaseID,
          QDate(2011, 5, 4),
          QStringLiteral("First visit"),
          snapshots::drawing(200, 100, "blue"));
    store(fixtures::kShowcaseID,
          QDate(2012, 3, 1),
          QStringLiteral("Second"),
          snapshots::drawing(200, 100, "green"));
    store(single, QDate(2020, 2, 2), QStringLiteral("Alone"), snapshots::drawing(50, 50, "red"));

    browse([&](TSnapshotsForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Browser"));
        const auto *list = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"));
        ASSERT_EQ(list->count(), 3);
        // The expected order, oldest first, whatever order the rows were stored in.
        const QDate days[] = {QDate(2011, 5, 4), QDate(2012, 3, 1), QDate(2013, 1, 2)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->item(i)->text(), shownDateText(days[i])) << i;
            EXPECT_EQ(list->item(i)->toolTip(), shownDateText(days[i])) << i;
        }
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("imgLbSnapshotsFooterText"))->text(),
                  QStringLiteral("F 101 [3 Records]"));

        // The caption as drawn: each part once, the reason as typed and not taken for markup.
        const QStringList texts = drawnList(form).texts;
        const QString drawn = texts.join(QLatin1Char('|'));
        // The stored comment has a blank between "Review" and "<b>", but the text looked for has
        // none: the caption reaches the engine in pieces, and that blank is in none of them.
        // Finding "<b>" at all shows that it was drawn as characters.
        EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("Review<b> & O'Brien")))
            << drawn.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("User: "))) << drawn.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("tester"))) << drawn.toStdString();
        // A count of 3 also requires the captions of all three items to lie in the viewport,
        // because only painted texts are recorded.
        EXPECT_EQ(texts.count(QStringLiteral("Date: ")), 3) << drawn.toStdString();
    });

    // One snapshot, and none at all.
    const struct
    {
        int pedigreeID;
        const char *footer;
    } counts[] = {{single, "F 101 [1 Record]"}, {fixtures::kShowcaseID + 2, "F 101 [0 Records]"}};
    for (const auto &c : counts) {
        // Clears the dialog recorded by the browsing before, as browse() expects to find just its
        // own.
        ui().reset();
        browse(
            [&](TSnapshotsForm &form) {
                EXPECT_EQ(
                    form.findChild<QLabel *>(QStringLiteral("imgLbSnapshotsFooterText"))->text(),
                    QString::fromLatin1(c.footer));
            },
            c.pedigreeID);
    }
}

TEST_F(SnapshotsBrowser, aRowThatHoldsNoDrawingSaysSoAndTheOthersAreDrawn)
{
    store(fixtures::kShowcaseID,
          QDate(2012, 1, 1),
          QStringLiteral("drawn"),
          snapshots::drawing(300, 120, "red"));
    // The length is given because the zero bytes would otherwise end the literal early: 4 leading
    // bytes and 10 characters make 14.
    storeRaw(9001, QStringLiteral("2012-02-01 00:00:00"), QByteArray("\x01\0\0\0 EMF bytes", 14));
    // A null array, which storeRaw turns into a NULL column; this row and the one above must end
    // in the same state.
    storeRaw(9002, QStringLiteral("2012-03-01 00:00:00"), QByteArray());

    browse([&](TSnapshotsForm &form) {
        drawnList(form);
        ASSERT_TRUE(snapshots::waitForPictures(form));
        // The second drawing is the one that counts, since the first only asked for the pictures.
        const TDrawnList drawn = drawnList(form);
        EXPECT_EQ(drawn.texts.count(QStringLiteral("This picture cannot be shown")), 2)
            << drawn.texts.join(u'|').toStdString();
        EXPECT_EQ(drawn.pictures, 1);
        // One entry for each row, in the order of the list: January's drawing first, then the raw
        // rows of February and March.
        ASSERT_EQ(form.metafiles.size(), 3u);
        using eState = TSnapshotPicture::eState;
        EXPECT_EQ(form.metafiles[0].state, eState::psDrawn);
        EXPECT_EQ(form.metafiles[0].size, QSize(300, 120));
        EXPECT_EQ(form.metafiles[1].state, eState::psNone);
        EXPECT_EQ(form.metafiles[2].state, eState::psNone);

        // A double click on such a row leaves the list as it is.
        auto *list = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"));
        // The handler is called directly, so the test does not depend on where the row lies on
        // screen.
        form.imgLbSnapshotsItemDblClick(list->item(1));
        EXPECT_FALSE(form.zoomed());
    });
}

TEST_F(SnapshotsBrowser, picturesAreMadeWhenTheirItemsFirstComeIntoView)
{
    // Eight items are meant to be more than the view can hold. Stored by day, 1 January is index 0
    // and 8 January is index 7.
    for (int day = 1; day <= 8; ++day)
        store(fixtures::kShowcaseID,
              QDate(2015, 1, day),
              QStringLiteral("visit"),
              snapshots::drawing(400, 150, "navy"));

    browse([&](TSnapshotsForm &form) {
        ASSERT_EQ(form.metafiles.size(), 8u);
        // The form has been shown but its list not yet drawn, and nothing may have been asked for
        // so far.
        for (const TSnapshotPicture &picture : form.metafiles)
            EXPECT_FALSE(picture.inspected());

        // Asked for as they are first drawn, and drawn apart from the window's own painting.
        drawnList(form);
        // A picture counts as inspected as soon as its item has been drawn, even though its final
        // state comes only after the wait.
        EXPECT_TRUE(form.metafiles[0].inspected());
        EXPECT_TRUE(form.metafiles[1].inspected());
        EXPECT_FALSE(form.metafiles[7].inspected());
        ASSERT_TRUE(snapshots::waitForPictures(form));
        const int first = drawnList(form).pictures;
        EXPECT_GE(first, 2);
        // The bounds are loose because the number of items in view depends on the window's size;
        // what matters is that it is several but not all.
        EXPECT_LT(first, 8);
        EXPECT_FALSE(form.metafiles[7].inspected());

        auto *list = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"));
        // Scrolling only moves the view here. The drawing that follows is what asks for the last
        // picture.
        list->scrollToItem(list->item(7));
        drawnList(form);
        EXPECT_TRUE(form.metafiles[7].inspected());
        ASSERT_TRUE(snapshots::waitForPictures(form));
        EXPECT_EQ(form.metafiles[7].state, TSnapshotPicture::eState::psDrawn);
    });
}

TEST_F(SnapshotsBrowser, aDoubleClickZoomsToTheFullDrawingAndAnotherReturnsToTheList)
{
    store(fixtures::kShowcaseID,
          QDate(2016, 1, 1),
          QStringLiteral("small"),
          snapshots::drawing(300, 120, "red"));
    store(fixtures::kShowcaseID,
          QDate(2016, 1, 2),
          QStringLiteral("large"),
          snapshots::drawing(3000, 2000, "blue"));
    store(fixtures::kShowcaseID,
          QDate(2016, 1, 3),
          QStringLiteral("very wide"),
          snapshots::drawing(40000, 500, "lime"));

    browse([&](TSnapshotsForm &form) {
        auto *list = form.findChild<QListWidget *>(QStringLiteral("imgLbSnapshots"));
        auto *view = form.findChild<QScrollArea *>(QStringLiteral("advscrlbx1"));
        auto *img1 = form.findChild<QLabel *>(QStringLiteral("img1"));
        // Kept because the full-size pictures below are measured against it and the window is
        // later put back to it.
        const QSize window = form.size();

        // A drawing smaller than the view: at the top left of a view-sized picture.
        form.imgLbSnapshotsItemDblClick(list->item(0));
        ASSERT_TRUE(form.zoomed());
        QImage shown = img1->pixmap().toImage();
        EXPECT_EQ(shown.size(), window);
        EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(Qt::red));
        // The drawing is 300 by 120, so its last pixel is at 299, 119. The check at 301, 121 lies
        // clearly outside it and must find the white that fills the rest.
        EXPECT_EQ(QColor(shown.pixel(299, 119)), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(301, 121)), QColor(Qt::white));
        EXPECT_EQ(QColor(shown.pixel(window.width() - 1, window.height() - 1)), QColor(Qt::white));
        doubleClick(img1);
        EXPECT_FALSE(form.zoomed());
        // Going back to the list also lets go of the full-size picture, which can be large.
        EXPECT_TRUE(img1->pixmap().isNull());

        // A larger one: its own size and a pixel, scrolled 200 pixels a step.
        form.imgLbSnapshotsItemDblClick(list->item(1));
        ASSERT_TRUE(form.zoomed());
        // One pixel is added to each side: 3000 by 2000 becomes 3001 by 2001, the figures used in
        // the checks below.
        EXPECT_EQ(img1->pixmap().size(), QSize(3001, 2001));
        EXPECT_EQ(view->geometry(), form.rect());
        EXPECT_EQ(view->verticalScrollBar()->singleStep(), 200);
        EXPECT_EQ(view->horizontalScrollBar()->singleStep(), 200);
        // The scroll range is the part that does not fit: a viewport 600 high would leave 2001 -
        // 600 = 1401.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 2001 - view->viewport()->height());

        // A window grown beyond the picture: the view takes the picture's size, centred.
        form.resize(3600, 2400);
        // The frame is there on both sides. With a frame 1 wide this is 2, so the view measures
        // 3003 by 2003 and starts at (3600 - 3003) / 2 = 298 and (2400 - 2003) / 2 = 198, rounded
        // down.
        const int frame = 2 * view->frameWidth();
        EXPECT_EQ(
            view->geometry(),
            QRect(
                (3600 - 3001 - frame) / 2, (2400 - 2001 - frame) / 2, 3001 + frame, 2001 + frame));
        // Restores the first size before the next drawing, whose height is compared with it.
        form.resize(window);
        doubleClick(img1);

        // Wider than the longest side allowed: scaled down to fit it.
        form.imgLbSnapshotsItemDblClick(list->item(2));
        ASSERT_TRUE(form.zoomed());
        shown = img1->pixmap().toImage();
        EXPECT_EQ(shown.width(), addons::kMaxPictureSide);
        EXPECT_EQ(shown.height(), window.height());
        // SVG's "lime" is the full green that Qt::green means; SVG's "green" is darker. Both sides
        // shrink together, so of the 500 rows, row 100 is still in the drawing while row 300 is
        // already in the white below.
        EXPECT_EQ(QColor(shown.pixel(16000, 100)), QColor(Qt::green));
        EXPECT_EQ(QColor(shown.pixel(16000, 300)), QColor(Qt::white));
        doubleClick(img1);
        EXPECT_FALSE(form.zoomed());
    });
}

TEST_F(SnapshotsBrowser, aDatabaseThatCannotBeReadIsNamedAndNoWindowShows)
{
    // The folder "gone" is not created, so the path has a missing folder as well as a missing
    // file.
    const QString missing = fDir.filePath(QStringLiteral("gone/PedigreeDatabase.mdb"));
    const QString bare = fDir.filePath(QStringLiteral("bare.mdb"));
    {
        // A database without the snapshots' table.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-setup"));
        db.setDatabaseName(bare);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Other (x INTEGER)"));
        db.close();
    }
    // Has to come after the block: Qt warns about a connection that is removed while a
    // QSqlDatabase object still refers to it.
    QSqlDatabase::removeDatabase(QStringLiteral("bare-setup"));

    const struct
    {
        const char *name;
        QString connection;
        // The text the message must contain: the file's path where the connection string gives
        // one, otherwise a general wording.
        QString named;
    } cases[] = {
        {"missing file", jet(missing), missing},
        {"no snapshots table", jet(bare), bare},
        {"no database named",
         QStringLiteral("Provider=Nothing;Data Source=x"),
         QStringLiteral("the pedigree database")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        ui().answerMessage(mrOk);
        addons::showSnapshots(c.connection, QStringLiteral("F 101"), fixtures::kShowcaseID);
        // An ASSERT, because the lines below index the first message and would read past an empty
        // list.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Database Browser"));
        EXPECT_TRUE(ui().messages[0].instruction.contains(c.named))
            << ui().messages[0].instruction.toStdString();
        EXPECT_FALSE(ui().messages[0].content.isEmpty());
        EXPECT_TRUE(ui().modals.empty());
        EXPECT_FALSE(browserConnectionOpen());
    }
}

// ---- Dates ----

TEST(SnapshotDates, aStoredDayStaysThatDayAndAStampShowsInLocalTime)
{
    // Five hours behind UTC, all year.
    const TEnvironmentOverride zone("TZ", QByteArray("XST5"));
    // Midnight UTC on this day is 19:00 on 5 May in the zone set above, so a bare day treated as a
    // UTC stamp would show as the day before.
    const QDate day(2024, 5, 6);
    // A time of midnight marks a day and is left unshifted; any other time is taken as UTC and
    // shown in local time. So 02:30 becomes 21:30 the evening before, and 12:00Z becomes 07:00.
    // Text that is no date comes back as it is, and a null value gives an empty string.
    const struct
    {
        const char *name;
        // A variant, because the same column can arrive as text or as a date-time, depending on
        // the database engine.
        QVariant stored;
        QString shown;
    } cases[] = {
        {"the writer's day", QStringLiteral("2024-05-06 00:00:00"), shownDateText(day)},
        {"an engine's date-time", QDateTime(day, QTime(0, 0)), shownDateText(day)},
        {"a day alone", QStringLiteral("2024-05-06"), shownDateText(day)},
        {"a stamp",
         QStringLiteral("2024-05-06 02:30:00"),
         shownDateTimeText(QDateTime(QDate(2024, 5, 5), QTime(21, 30)))},
        {"a stamp with its zone",
         QStringLiteral("2024-05-06T12:00:00Z"),
         shownDateTimeText(QDateTime(day, QTime(7, 0)))},
        {"no date", QStringLiteral("sometime"), QStringLiteral("sometime")},
        {"nothing", QVariant(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(snapshotDateText(c.stored), c.shown) << c.name;
}
