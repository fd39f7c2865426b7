// The snapshot browser on a family's stored drawings, from the call to the first screen drawn
// (the list read from the pedigree database, its items in view drawn, their pictures asked for).
// Goal on one core: 50 snapshots of a 5,000-person family's drawing under 1.5 s. Beside it, the
// counter pictures_in_view_ms: from the call until the pictures in view are drawn too (each
// drawing, tens of megabytes of SVG, is read and drawn apart from the window's thread). The
// drawing (a generated family drawn to SVG as the pedigree window stores it) and the database
// are made before timing.
#include "TDrawingFixtures.h"
#include "addons/forms/uShowSnapshots.h"
#include "database/uNewInstallation.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPersons = 5000;
constexpr int kSnapshots = 50;
constexpr int kFamilyID = 77;

/** A generated family of `persons` drawn to SVG, at its whole size, on white. */
QByteArray familyDrawing(int persons, QSize &size)
{
    TViewAttributes settings(nullptr);
    applyDrawingFixtureSettings(settings);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    setDrawingOrigin(0, 0);
    TPedigree pedigree;
    buildGeneratedDrawing(pedigree, persons, 20261215, 5);
    int oX = 0;
    int oY = 0;
    int width = 0;
    int height = 0;
    {
        QImage scratch(16, 16, QImage::Format_RGB32);
        TPainterCanvas canvas(&scratch);
        pedigree.getDimensions(canvas, oX, oY, width, height);
    }
    size = QSize(std::max(width - oX, 1), std::max(height - oY, 1));
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    {
        TPainterCanvas canvas(&generator);
        canvas.painter()->fillRect(QRect(QPoint(0, 0), size), Qt::white);
        bool overlaps = false;
        pedigree.draw(canvas, false, oMetafile, oX, overlaps);
    }
    resetDrawingFixtureState();
    return svg;
}

/**
 * The presenter of the benchmark: the browser is shown and drawn once (the first screen), then
 * drawn again once the pictures in view are ready, and closed.
 */
class TFirstScreen final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        failure = request.instruction;
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &dialog) override
    {
        dialog.show();
        const QPixmap first = dialog.grab();
        firstScreen = clock.nsecsElapsed();
        benchmark::DoNotOptimize(first);
        auto &form = dynamic_cast<addons::TSnapshotsForm &>(dialog);
        QEventLoop loop;
        while (form.drawingPictures())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        loop.processEvents();
        const QPixmap pictures = dialog.grab();
        picturesInView = clock.nsecsElapsed();
        benchmark::DoNotOptimize(pictures);
        drawn = !first.isNull() && !pictures.isNull();
        dialog.hide();
        return mrOk;
    }

    QElapsedTimer clock;
    qint64 firstScreen = 0;
    qint64 picturesInView = 0;
    QString failure;
    bool drawn = false;
};

} // namespace

static void BM_snapshotBrowserFirstScreen(benchmark::State &state)
{
    QSize size;
    const QByteArray svg = familyDrawing(kPersons, size);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    QString error;
    if (!createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, snapshotDate, "
            "Comment, EMF) VALUES (?, 'adm1', ?, ?, 'review', ?)"));
        const QDate first(2020, 1, 1);
        for (int i = 0; i < kSnapshots; ++i) {
            q.addBindValue(i + 1);
            q.addBindValue(kFamilyID);
            q.addBindValue(first.addDays(7 * i).toString(Qt::ISODate)
                           + QStringLiteral(" 00:00:00"));
            q.addBindValue(svg);
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));

    TFirstScreen screen;
    const TScopedInstance<TPresenter> presenterInPlace(screen);
    const QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    double picturesInView = 0;
    for (auto _ : state) {
        screen.clock.start();
        addons::showSnapshots(connection, QStringLiteral("F 77"), kFamilyID);
        state.SetIterationTime(double(screen.firstScreen) / 1e9);
        picturesInView = double(screen.picturesInView) / 1e6;
    }
    if (!screen.drawn) {
        state.SkipWithError(
            (QStringLiteral("no browser drawn: ") + screen.failure).toStdString().c_str());
        return;
    }
    state.counters["pictures_in_view_ms"] = picturesInView;
    state.counters["snapshots"] = kSnapshots;
    state.counters["svg_bytes"] = double(svg.size());
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(BM_snapshotBrowserFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
