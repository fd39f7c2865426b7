#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QListWidgetItem;
class TDataConnection;

namespace Ui {
class TSnapshotsForm;
}

namespace addons {

/**
 * One stored drawing of the browser (SVG). Nothing is made of it until it is first drawn: then
 * it is read once, and its picture for the list is kept; the full-size picture is made afresh
 * for each zoom, so that only the drawings in view cost memory.
 */
class TSnapshotPicture
{
public:
    /** The longest side of a full-size picture, in pixels: a larger drawing is scaled down. */
    static constexpr int kMaxSide = 16384;

    explicit TSnapshotPicture(QByteArray svg);

    /** Whether the drawing has been read (it was drawn, or asked for). */
    bool inspected() const { return fInspected; }
    /** Whether the stored bytes are a drawing that can be shown. */
    bool isValid();
    /** The drawing's own size in pixels; empty when it cannot be shown. */
    QSize size();
    /**
     * The drawing fitted into `area` with its proportions kept, at `pixelRatio` device pixels
     * to a pixel; made on the first call and kept. Null when it cannot be shown.
     */
    const QPixmap &thumbnail(QSize area, qreal pixelRatio);
    /**
     * The drawing at its own size at the top left of a white picture at least `atLeast` large,
     * no side longer than kMaxSide (a larger drawing is scaled down to fit). Null when it
     * cannot be shown or the picture cannot be had in memory.
     */
    QImage fullSize(QSize atLeast) const;

private:
    void inspect();

    QByteArray fSvg;
    bool fInspected = false;
    bool fValid = false;
    QSize fSize;
    QPixmap fThumbnail;
    QSize fThumbnailArea;
};

/**
 * The browser of a family's stored drawings: one item per snapshot in date order, its picture
 * beside its date, reason and user; a double click on an item shows the drawing at full size
 * over the list, and a double click on that picture returns to the list. The snapshots are read
 * through a connection of the browser's own, open only while they are read.
 */
class TSnapshotsForm : public QDialog
{
    Q_OBJECT
public:
    /** An item of the list, and the picture area and caption width within it. */
    static constexpr QSize kItemSize{640, 240};
    static constexpr QSize kPictureArea{500, 200};
    static constexpr int kCaptionWidth = 150;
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

    std::unique_ptr<Ui::TSnapshotsForm> ui;
    std::unique_ptr<TDataConnection> conSnapshots;
};

/**
 * Shows the stored drawings of the family `pedigreeID` (number `pedigreeNumber`) of the
 * pedigree database that `connectionString` names, modally through the presenter. When the
 * database cannot be opened or read the user is told so and no window is shown.
 */
void showSnapshots(const QString &connectionString, const QString &pedigreeNumber, int pedigreeID);

} // namespace addons
