/*
 * Shows the progress of a load in a window of its own, with labels and a bar over a drawn family
 * picture. The constructor picks the full look or, for a remote session, a short one without the
 * picture, and then places the window over the main form or on the primary screen. The loading
 * code drives it through setLabel and setPercent, which repaint at once because the load keeps the
 * thread busy; setPercent also lets waiting events run.
 */
#include "foundation/forms/uProgressForm.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/uGraphics.h"
#include "ui_uProgressForm.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>

namespace {

// In hex AEEEF7, read as blue, green, red: red 247, green 238, blue 174.
constexpr TColor kBackground = 11464439; // pale yellow
constexpr int kRemoteHeight = 200;

// Sized in pixels, not points, so the display's DPI setting does not change the text's height
// against the form.
QFont formFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void setTextColour(QWidget &widget, TColor colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    widget.setPalette(palette);
}

// Our picture: a three-generation family in soft lines over a light wash of the
// form's colour, drawn on a 529 x 601 canvas and scaled to the form.
QPixmap drawPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(toQColor(kBackground));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are canvas units. The axes scale separately, so a form of other
    // proportions stretches the figure: at 529 x 300 a circle comes out about half as high as it
    // is wide.
    painter.scale(size.width() / 529.0, size.height() / 601.0);

    QLinearGradient wash(0, 0, 0, 601);
    wash.setColorAt(0, toQColor(clCream));
    wash.setColorAt(1, toQColor(kBackground));
    painter.fillRect(QRectF(0, 0, 529, 601), wash);

    // Alpha 70 of 255 is about 27 % and 28 about 11 %, which keeps the figure faint behind the
    // labels.
    QColor ink = toQColor(clPurple);
    ink.setAlpha(70);
    QColor fill = toQColor(clPurple);
    fill.setAlpha(28);
    painter.setPen(QPen(ink, 3));
    // Half a symbol's side, or a circle's radius. The line ends below are written out for 22 (204
    // + 22 = 226, 260 - 22 = 238), so a new value means new line coordinates as well.
    const double r = 22;
    // Each symbol sets its own brush, since the painter keeps the last one used; an affected
    // symbol is filled with the stronger ink.
    auto male = [&](double x, double y, bool affected = false) {
        painter.setBrush(affected ? QBrush(ink) : QBrush(fill));
        painter.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r));
    };
    auto female = [&](double x, double y, bool affected = false) {
        painter.setBrush(affected ? QBrush(ink) : QBrush(fill));
        painter.drawEllipse(QPointF(x, y), r, r);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };

    // Generation I: a couple with three children.
    male(204, 150);
    female(324, 150, true);
    line(226, 150, 302, 150);
    // The descent line leaves the middle of the couple's line, (204 + 324) / 2 = 264, and the
    // outer children stand 120 to either side of it.
    line(264, 150, 264, 205);
    line(144, 205, 384, 205);
    line(144, 205, 144, 238);
    line(264, 205, 264, 238);
    line(384, 205, 384, 238);
    // Generation II: the middle child marries in and has two children.
    female(144, 260);
    male(264, 260);
    female(384, 260, true);
    female(444, 260);
    line(406, 260, 422, 260);
    line(414, 260, 414, 315);
    line(374, 315, 454, 315);
    line(374, 315, 374, 348);
    line(454, 315, 454, 348);
    // Generation III.
    male(374, 370);
    female(454, 370, true);
    return picture;
}

} // namespace

// Either sign is enough. The argument must match as a whole but in any case: "/ts" counts, "/TS1"
// does not.
bool isRemoteSession(const QStringList &arguments, const QString &sshConnection)
{
    if (!sshConnection.isEmpty())
        return true;
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument.compare(QStringLiteral("/TS"), Qt::CaseInsensitive) == 0;
    });
}

// An unset variable reads as an empty string and so counts as no SSH session.
bool isRemoteSession()
{
    return isRemoteSession(QCoreApplication::arguments(), qEnvironmentVariable("SSH_CONNECTION"));
}

// Qt::Window keeps this a window of its own even when it has a parent.
TprogressForm::TprogressForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , fUi(std::make_unique<Ui::TprogressForm>())
{
    fUi->setupUi(this);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kBackground));
    setPalette(palette);

    fUi->JvLabel1->setFont(formFont(32));
    setTextColour(*fUi->JvLabel1, clPurple);
    fUi->RecordsLabel->setFont(formFont(24));
    setTextColour(*fUi->RecordsLabel, clSilver);
    fUi->ProgressMeter->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid %1; border-radius: 4px;"
                       " background: %2; text-align: center; }"
                       " QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 %3, stop:1 %4); }")
            .arg(toQColor(clGray).name(),
                 toQColor(clWhite).name(),
                 toQColor(clGreen).name(),
                 toQColor(clYellow).name()));

    fRemoteLook = isRemoteSession();
    // A remote display repaints slowly: a short form without the picture.
    if (fRemoteLook) {
        fUi->Image1->hide();
        resize(width(), kRemoteHeight);
    } else {
        // The picture is drawn once at the present size; scaled contents stretch it when
        // resizeEvent changes the label.
        fUi->Image1->setScaledContents(true);
        fUi->Image1->setPixmap(drawPicture(size()));
    }
    // Below its siblings, or the picture would cover the labels and the bar. Placing comes last
    // because it depends on the size chosen above.
    fUi->Image1->lower();
    place();
}

TprogressForm::~TprogressForm() = default;

// Centres the form by its own size, then lets keepFormOnScreen correct the result. A 529 x 200
// form over a main form framed at 100, 100 with 800 x 600 first goes to 235, 300.
void TprogressForm::place()
{
    QWidget *over = mainForm();
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect form(QPoint(0, 0), size());
    form.moveCenter(over ? over->frameGeometry().center() : screen->geometry().center());
    move(form.topLeft());
    keepFormOnScreen(this);
}

void TprogressForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fUi->Image1->setGeometry(rect());
}

void TprogressForm::setLabel(const QString &text)
{
    fUi->RecordsLabel->setText(text);
    fMeterValue = text;
    // A plain update would wait for the event loop, which this method does not run.
    fUi->RecordsLabel->repaint();
}

void TprogressForm::setPercent(int percent)
{
    // QProgressBar ignores a value outside its range; clamped, 130 shows as 100 and -5 as 0.
    fUi->ProgressMeter->setValue(std::clamp(percent, 0, 100));
    fUi->ProgressMeter->repaint();
    // Wanted: the window must stay responsive while the load runs on this thread.
    QCoreApplication::processEvents();
}

// The accessors lend widgets that the form owns, so the pointers are good only while it lives.
QLabel *TprogressForm::JvLabel1() const
{
    return fUi->JvLabel1;
}

QLabel *TprogressForm::RecordsLabel() const
{
    return fUi->RecordsLabel;
}

QProgressBar *TprogressForm::ProgressMeter() const
{
    return fUi->ProgressMeter;
}

// In the remote look this label is hidden and has no picture set here, but it is not null.
QLabel *TprogressForm::Image1() const
{
    return fUi->Image1;
}
