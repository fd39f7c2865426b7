/*
 * Shows a picture, or in a remote session a small painted box, while the program starts.
 * setVisible runs FormShow just before each change from hidden to shown, and FormShow reads
 * fIsRemote to choose the size, window flags and picture. A change of fIsRemote while the form is
 * visible therefore has no effect until the next show.
 */
#include "uSplashForm.h"

#include "foundation/uCanvas.h"
#include "foundation/uGraphics.h"
#include "ui_uSplashForm.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int kSplashWidth = 674;
constexpr int kSplashHeight = 477;
constexpr int kRemoteWidth = 200;
constexpr int kRemoteHeight = 80;
constexpr TColor kRemoteBackground = 12639424;

void centreOnScreen(QWidget *form)
{
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move places the corner of the window frame, so the centring works on the frame's rectangle
    // too.
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

} // namespace

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TSplashForm>())
{
    ui->setupUi(this);
    Image1 = ui->Image1;
    setFixedSize(kSplashWidth, kSplashHeight);
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::setVisible(bool visible)
{
    // FormShow has to come before the base call, because changing the window flags of a visible
    // widget hides it.
    if (visible && !isVisible())
        FormShow();
    QWidget::setVisible(visible);
}

void TSplashForm::FormShow()
{
    if (!fIsRemote) {
        centreOnScreen(this);
        return;
    }
    // A plain box: pictures travel badly over a remote display.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Loading Lineacor"));
    setFixedSize(kRemoteWidth, kRemoteHeight);
    QImage canvas(kRemoteWidth, kRemoteHeight, QImage::Format_RGB32);
    canvas.fill(toQColor(kRemoteBackground));
    installFontSubstitutions();
    QFont font(QStringLiteral("Constantia"));
    font.setPointSize(14);
    font.setBold(true);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(toQColor(clBlue));
    // The text area starts at 10, 10 and measures 190 by 70, so it ends at the canvas's right and
    // bottom edges.
    painter.drawText(QRect(10, 10, kRemoteWidth - 10, kRemoteHeight - 10),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("Starting up..."));
    painter.end();
    Image1->setPixmap(QPixmap::fromImage(canvas));
    centreOnScreen(this);
}
