#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <vector>

class QListWidgetItem;
class TDataConnection;

namespace Ui {
class TSnapshotsForm;
}

namespace addons {

/**
 * The picture of one snapshot in the browser's list. Nothing is read or drawn until its item
 * first comes into view; then the stored drawing (SVG) is read and drawn into the picture area
 * away from the window's thread, and the picture kept. The drawing itself is not kept: a large
 * family's runs to tens of megabytes, and the full-size view reads it again.
 */
struct TSnapshotPicture
{
    enum class eState {
        psWaiting, // not in view yet
        psDrawing, // asked for, being read and drawn
        psDrawn,   // the picture is ready
        psNone     // the stored bytes are no drawing that can be shown
    };

    int snapshotID = -1;
    eState state = eState::psWaiting;
    /** The drawing fitted into the picture area; null until it is drawn. */
    QPixmap picture;
    /** The drawing's own size in pixels, once drawn. */
    QSize size;

    /** Whether the picture has been asked for. */
    bool inspected() const { return state != eState::psWaiting; }
};

/** The longest side of a full-size picture, in pixels: a larger drawing is scaled down. */
inline constexpr int kMaxPictureSide = 16384;

/**
 * A stored drawing fitted into `area` with its proportions kept, at `pixelRatio` device pixels
 * to a pixel, on white; `size` becomes the drawing's own size. Null when the bytes are no
 * drawing that can be shown. Safe on any thread.
 */
QImage snapshotThumbnail(const QByteArray &svg, QSize area, qreal pixelRatio, QSize &size);
/**
 * A stored drawing at its own size at the top left of a white picture at least `atLeast`
 * large, no side longer than kMaxPictureSide (a larger drawing is scaled down to fit).
 * `drawable` tells whether the bytes are a drawing that can be shown; the picture is null when
 * they are not, or when it cannot be had in memory.
 */
QImage snapshotFullSize(const QByteArray &svg, QSize atLeast, bool &drawable);

/**
 * The browser of a family's stored drawings: one item per snapshot in date order, its picture
 * beside its date, reason and user; a double click on an item shows the drawing at full size
 * over the list, and a double click on that picture returns to the list. The snapshots are read
 * through a connection of the browser's own, open while the window is.
 */
class TSnapshotsForm : public QDialog
{
    Q_OBJECT
public:
    /** An item of the list, and the picture area and caption width within it. */
    static constexpr QSize kItemSize{640, 240};
    static constexpr QSize kPictureArea{500, 200};
    static constexpr int kCaptionWidth = 150;
    /** How many pictures are drawn at once, at most (no more than the processors there are). */
    static constexpr int kDrawingThreads = 2;
    /** How far one step of the full-size view's scroll bars moves, in pixels. */
    static constexpr int kScrollStep = 200;

    explicit TSnapshotsForm(QWidget *parent = nullptr);
    ~TSnapshotsForm() override;

    /**
     * Reads the family's snapshots and fills the list and the footer. False when the database
     * could not be opened or read; the user has been told, naming the database.
     */
    bool FormShow();
    /** Shows the drawing of the item at full size over the list. */
    void imgLbSnapshotsItemDblClick(QListWidgetItem *item);
    /** Hides the full-size view. */
    void img1DblClick();
    /** A picture narrower or lower than the window gets a view of its own size, centred. */
    void checkScrollboxSize();
    /** Whether the full-size view is shown. */
    bool zoomed() const;
    /** Whether pictures of the list are still being drawn. */
    bool drawingPictures() const;
    /** Starts reading and drawing the picture of `row` (its item has come into view). */
    void requestPicture(int row);

    /** The ADO-style connection string of the pedigree database. */
    QString SnapshotConnectionString;
    /** The family's database id. */
    int ID = -1;
    /** The family's number, shown in the footer. */
    QString pedigreeNumber;
    /** One picture per snapshot, in list order. */
    std::vector<TSnapshotPicture> metafiles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tellReadFailure();
    void goToRow(int row);
    void startDrawing(int row);
    void pictureDrawn(int row, const QImage &picture, QSize size);

    std::unique_ptr<Ui::TSnapshotsForm> ui;
    /** Open from the reading of the list until the window goes: the pictures are read from it. */
    std::unique_ptr<TDataConnection> conSnapshots;
    QThreadPool fDrawing;
};

/**
 * Shows the stored drawings of the family `pedigreeID` (number `pedigreeNumber`) of the
 * pedigree database that `connectionString` names, modally through the presenter. When the
 * database cannot be opened or read the user is told so and no window is shown.
 */
void showSnapshots(const QString &connectionString, const QString &pedigreeNumber, int pedigreeID);

} // namespace addons
