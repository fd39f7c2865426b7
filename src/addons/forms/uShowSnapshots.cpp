#include "addons/forms/uShowSnapshots.h"

#include "database/uConnectionString.h"
#include "database/uPedigreeDataModule.h"
#include "database/uPedigreeSnapshots.h"
#include "foundation/uBusyCursor.h"
#include "foundation/uCanvas.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uShowSnapshots.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QListWidgetItem>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace addons {

namespace {

const QString kTitle = QStringLiteral("Database Browser");
const QString kNoPicture = QStringLiteral("This picture cannot be shown");

/** The item's caption (HTML), apart from the text the keyboard look-up finds. */
constexpr int kCaptionRole = Qt::UserRole + 1;

/** `size` scaled to fit within `bounds`, its proportions kept; never larger than it was. */
QSizeF fitted(QSizeF size, QSizeF bounds)
{
    if (size.isEmpty())
        return {};
    const double factor =
        std::min({1.0, bounds.width() / size.width(), bounds.height() / size.height()});
    return size * factor;
}

/** The caption of a snapshot, as HTML: its date, its reason and its user. */
QString captionOf(const QString &date, const QString &comment, const QString &userID)
{
    return QStringLiteral("<b>Date: </b>") + date.toHtmlEscaped() + QStringLiteral("<br>")
           + QStringLiteral("<b>Reason: </b>") + comment.toHtmlEscaped() + QStringLiteral("<br>")
           + QStringLiteral("<b>User: </b>") + userID.toHtmlEscaped() + QStringLiteral("<br>");
}

/**
 * Draws an item of the browser: its picture in the picture area at the left (made when the
 * item is first drawn, that is when it first comes into view) and its caption at the right.
 */
class TSnapshotDelegate : public QStyledItemDelegate
{
public:
    TSnapshotDelegate(TSnapshotsForm &form, QObject *parent)
        : QStyledItemDelegate(parent)
        , fForm(form)
    {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return TSnapshotsForm::kItemSize;
    }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, view);

        const QSize area = TSnapshotsForm::kPictureArea;
        const int margin = (TSnapshotsForm::kItemSize.height() - area.height()) / 2;
        const QRect pictureRect(option.rect.topLeft() + QPoint(margin / 2, margin), area);
        painter->save();
        const int row = index.row();
        if (row >= 0 && size_t(row) < fForm.metafiles.size()) {
            const TSnapshotPicture &picture = fForm.metafiles[size_t(row)];
            using eState = TSnapshotPicture::eState;
            if (picture.state == eState::psWaiting)
                fForm.requestPicture(row);
            if (picture.state == eState::psNone) {
                painter->setPen(option.palette.color(QPalette::Text));
                painter->drawRect(pictureRect.adjusted(0, 0, -1, -1));
                painter->drawText(pictureRect, Qt::AlignCenter, kNoPicture);
            } else if (picture.state == eState::psDrawn) {
                const QSizeF shown = picture.picture.deviceIndependentSize();
                const QPointF at(pictureRect.left() + (area.width() - shown.width()) / 2,
                                 pictureRect.top() + (area.height() - shown.height()) / 2);
                painter->drawPixmap(at, picture.picture);
            }
        }

        QTextDocument caption;
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(10);
        caption.setDefaultFont(font);
        caption.setHtml(index.data(kCaptionRole).toString());
        caption.setTextWidth(TSnapshotsForm::kCaptionWidth);
        const double top = option.rect.top() + (option.rect.height() - caption.size().height()) / 2;
        painter->translate(pictureRect.right() + margin, top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        if (option.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text,
                                     option.palette.color(QPalette::HighlightedText));
        caption.documentLayout()->draw(painter, context);
        painter->restore();
    }

private:
    TSnapshotsForm &fForm;
};

} // namespace

// ---- Drawing the stored pictures ----

QImage snapshotThumbnail(const QByteArray &svg, QSize area, qreal pixelRatio, QSize &size)
{
    QSvgRenderer renderer(svg);
    size = renderer.isValid() ? renderer.defaultSize() : QSize();
    if (size.isEmpty())
        return {};
    const QSizeF shown = fitted(QSizeF(size), QSizeF(area));
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    QImage image(std::max(1, int(std::ceil(shown.width() * ratio))),
                 std::max(1, int(std::ceil(shown.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage snapshotFullSize(const QByteArray &svg, QSize atLeast, bool &drawable)
{
    QSvgRenderer renderer(svg);
    const QSize own = renderer.isValid() ? renderer.defaultSize() : QSize();
    drawable = !own.isEmpty();
    if (!drawable)
        return {};
    // One pixel is kept beside the drawing, as the list's pictures have it.
    const QSizeF drawn = fitted(QSizeF(own), QSizeF(kMaxPictureSide - 1, kMaxPictureSide - 1));
    const QSize pictureSize(
        std::min(kMaxPictureSide, std::max(int(std::ceil(drawn.width())) + 1, atLeast.width())),
        std::min(kMaxPictureSide, std::max(int(std::ceil(drawn.height())) + 1, atLeast.height())));
    QImage image(pictureSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), drawn));
    return image;
}

// ---- TSnapshotsForm ----

TSnapshotsForm::TSnapshotsForm(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TSnapshotsForm>())
    , conSnapshots(std::make_unique<TDataConnection>(QStringLiteral("Snapshots")))
{
    // Tahoma, which the form's fonts name, is drawn in its installed stand-in.
    installFontSubstitutions();
    ui->setupUi(this);
    ui->advscrlbx1->hide();
    ui->advscrlbx1->horizontalScrollBar()->setSingleStep(kScrollStep);
    ui->advscrlbx1->verticalScrollBar()->setSingleStep(kScrollStep);
    ui->imgLbSnapshots->setItemDelegate(new TSnapshotDelegate(*this, ui->imgLbSnapshots));
    ui->img1->installEventFilter(this);
    fDrawing.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kDrawingThreads));
    connect(ui->imgLbSnapshots,
            &QListWidget::itemDoubleClicked,
            this,
            &TSnapshotsForm::imgLbSnapshotsItemDblClick);
    connect(ui->btnFirst, &QToolButton::clicked, this, [this] { goToRow(0); });
    connect(ui->btnPrior, &QToolButton::clicked, this, [this] {
        goToRow(ui->imgLbSnapshots->currentRow() - 1);
    });
    connect(ui->btnNext, &QToolButton::clicked, this, [this] {
        goToRow(ui->imgLbSnapshots->currentRow() + 1);
    });
    connect(ui->btnLast, &QToolButton::clicked, this, [this] {
        goToRow(ui->imgLbSnapshots->count() - 1);
    });
}

TSnapshotsForm::~TSnapshotsForm()
{
    // A drawing under way reports to this window: it finishes before the window goes.
    fDrawing.clear();
    fDrawing.waitForDone();
}

bool TSnapshotsForm::FormShow()
{
    conSnapshots->setConnectionString(SnapshotConnectionString);
    if (!conSnapshots->Open()) {
        tellReadFailure();
        return false;
    }
    const std::optional<std::vector<TSnapshotRow>> rows = readPedigreeSnapshots(*conSnapshots, ID);
    if (!rows) {
        tellReadFailure();
        conSnapshots->Close();
        return false;
    }

    ui->imgLbSnapshots->clear();
    metafiles.clear();
    metafiles.reserve(rows->size());
    for (const TSnapshotRow &row : *rows) {
        const QString date = snapshotDateText(row.snapshotDate);
        auto *item = new QListWidgetItem(date);
        item->setToolTip(date);
        item->setData(kCaptionRole, captionOf(date, row.comment, row.userID));
        item->setSizeHint(kItemSize);
        ui->imgLbSnapshots->addItem(item);
        TSnapshotPicture picture;
        picture.snapshotID = row.snapshotID;
        metafiles.push_back(std::move(picture));
    }
    const size_t count = rows->size();
    ui->imgLbSnapshotsFooterText->setText(
        pedigreeNumber + QStringLiteral(" [")
        + (count == 1 ? QStringLiteral("1 Record")
                      : QString::number(count) + QStringLiteral(" Records"))
        + QStringLiteral("]"));
    return true;
}

void TSnapshotsForm::tellReadFailure()
{
    const TQtConnectionSpec spec = qtConnectionFor(SnapshotConnectionString);
    const QString database =
        spec.shownSource().isEmpty() ? QStringLiteral("the pedigree database") : spec.shownSource();
    QStringList reasons;
    for (const TDBError &error : conSnapshots->connection().errors())
        reasons << error.description;
    showMessageDialog(kTitle,
                      QStringLiteral("The snapshots could not be read from ") + database
                          + QStringLiteral("."),
                      reasons.join(QLatin1Char('\n')),
                      cbOK,
                      0,
                      tiError);
}

void TSnapshotsForm::goToRow(int row)
{
    QListWidget &list = *ui->imgLbSnapshots;
    if (list.count() == 0)
        return;
    list.setCurrentRow(std::clamp(row, 0, list.count() - 1));
    list.scrollToItem(list.currentItem());
}

void TSnapshotsForm::requestPicture(int row)
{
    if (row < 0 || size_t(row) >= metafiles.size()
        || metafiles[size_t(row)].state != TSnapshotPicture::eState::psWaiting)
        return;
    metafiles[size_t(row)].state = TSnapshotPicture::eState::psDrawing;
    // Asked for while the list paints: the database is read once the painting is done.
    QMetaObject::invokeMethod(
        this, [this, row] { startDrawing(row); }, Qt::QueuedConnection);
}

void TSnapshotsForm::startDrawing(int row)
{
    const std::optional<QByteArray> svg =
        readSnapshotPicture(*conSnapshots, metafiles[size_t(row)].snapshotID);
    if (!svg) {
        // The item says its picture cannot be shown; why is for the log, not a message over the
        // list for each item that comes into view.
        const QList<TDBError> &errors = conSnapshots->connection().errors();
        qWarning("snapshot %d could not be read: %s",
                 metafiles[size_t(row)].snapshotID,
                 qPrintable(errors.isEmpty() ? QStringLiteral("no such row")
                                             : errors.constFirst().description));
        pictureDrawn(row, QImage(), QSize());
        return;
    }
    const qreal ratio = ui->imgLbSnapshots->viewport()->devicePixelRatioF();
    // A large family's drawing takes seconds to read and draw: the window stays usable, and
    // each picture shows as soon as it is ready.
    fDrawing.start([this, row, svg = *svg, ratio] {
        QSize size;
        const QImage picture = snapshotThumbnail(svg, kPictureArea, ratio, size);
        QMetaObject::invokeMethod(
            this,
            [this, row, picture, size] { pictureDrawn(row, picture, size); },
            Qt::QueuedConnection);
    });
}

void TSnapshotsForm::pictureDrawn(int row, const QImage &picture, QSize size)
{
    if (row < 0 || size_t(row) >= metafiles.size())
        return;
    TSnapshotPicture &entry = metafiles[size_t(row)];
    entry.state =
        picture.isNull() ? TSnapshotPicture::eState::psNone : TSnapshotPicture::eState::psDrawn;
    entry.picture = QPixmap::fromImage(picture);
    entry.size = size;
    QListWidget &list = *ui->imgLbSnapshots;
    list.viewport()->update(list.visualItemRect(list.item(row)));
}

bool TSnapshotsForm::drawingPictures() const
{
    return std::any_of(metafiles.begin(), metafiles.end(), [](const TSnapshotPicture &picture) {
        return picture.state == TSnapshotPicture::eState::psDrawing;
    });
}

void TSnapshotsForm::imgLbSnapshotsItemDblClick(QListWidgetItem *item)
{
    const int row = item ? ui->imgLbSnapshots->row(item) : -1;
    if (row < 0 || size_t(row) >= metafiles.size()
        || metafiles[size_t(row)].state == TSnapshotPicture::eState::psNone)
        return;
    QImage picture;
    bool drawable = false;
    {
        const TBusyCursor busy;
        if (const std::optional<QByteArray> svg =
                readSnapshotPicture(*conSnapshots, metafiles[size_t(row)].snapshotID))
            picture = snapshotFullSize(*svg, size(), drawable);
    }
    if (!drawable) {
        if (metafiles[size_t(row)].state == TSnapshotPicture::eState::psWaiting)
            pictureDrawn(row, QImage(), QSize());
        return;
    }
    if (picture.isNull()) {
        showMessageDialog(kTitle,
                          QStringLiteral("The drawing is too large to be shown at full size."),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
        return;
    }
    ui->img1->setPixmap(QPixmap::fromImage(picture));
    ui->img1->resize(picture.size());
    ui->advscrlbx1->setGeometry(rect());
    ui->advscrlbx1->show();
    ui->advscrlbx1->raise();
    ui->advscrlbx1->horizontalScrollBar()->setValue(0);
    ui->advscrlbx1->verticalScrollBar()->setValue(0);
    checkScrollboxSize();
}

void TSnapshotsForm::img1DblClick()
{
    ui->advscrlbx1->hide();
    // A full-size picture can be large: it goes as soon as it is not shown.
    ui->img1->setPixmap(QPixmap());
    ui->img1->resize(0, 0);
}

void TSnapshotsForm::checkScrollboxSize()
{
    QRect area = rect();
    const int frame = 2 * ui->advscrlbx1->frameWidth();
    const QSize picture = ui->img1->size() + QSize(frame, frame);
    if (picture.width() < area.width()) {
        area.setWidth(picture.width());
        area.moveLeft((width() - picture.width()) / 2);
    }
    if (picture.height() < area.height()) {
        area.setHeight(picture.height());
        area.moveTop((height() - picture.height()) / 2);
    }
    ui->advscrlbx1->setGeometry(area);
}

bool TSnapshotsForm::zoomed() const
{
    return !ui->advscrlbx1->isHidden();
}

bool TSnapshotsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->img1 && event->type() == QEvent::MouseButtonDblClick) {
        img1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSnapshotsForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (zoomed())
        checkScrollboxSize();
}

void showSnapshots(const QString &connectionString, const QString &pedigreeNumber, int pedigreeID)
{
    TSnapshotsForm form;
    form.SnapshotConnectionString = connectionString;
    form.pedigreeNumber = pedigreeNumber;
    form.ID = pedigreeID;
    if (form.FormShow())
        presenter().execModal(form);
}

} // namespace addons
