/*
 * Shows one download in a window and starts it too. Download_exe() passes the form to
 * downloadEntry() as the observer, so fileNamed() and then progressed() are called back while
 * Download_exe() is still running. fileMax and filePercent carry over from event to event and are
 * not reset here, so a second download needs a new form.
 */
#include "download/forms/uProgressForm.h"

#include "ui_uProgressForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString kiloBytes(qint64 bytes)
{
    // Whole thousands, rounded down: 1999 bytes read "1 kB".
    return QString::number(bytes / 1000) + QLatin1String(" kB");
}

} // namespace

TProgressForm::TProgressForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , fUi(std::make_unique<Ui::TProgressForm>())
{
    fUi->setupUi(this);
    if (const QScreen *desktop = QGuiApplication::primaryScreen())
        move(desktop->availableGeometry().center() - rect().center());
}

TProgressForm::~TProgressForm() = default;

bool TProgressForm::Download_exe(const QString &sURL, QString &sLocalFileName)
{
    return seekwell::downloadEntry(
        sURL, sLocalFileName, {iniDir, Section, Rec}, this, seekwell::seekwellState().stallLimit);
}

void TProgressForm::URL_OnDownloadProgress(qint64 Progress,
                                           qint64 ProgressMax,
                                           const QString &StatusText)
{
    // The first total other than 0 is kept and later ones are ignored.
    if (fileMax == 0) {
        fileMax = ProgressMax;
        if (ProgressMax != 0) {
            fUi->ProgressLbl->setText(
                QFontMetrics(font()).elidedText(StatusText, Qt::ElideMiddle, 50));
            fUi->SizeLbl->setText(QStringLiteral("Size: ") + kiloBytes(ProgressMax));
            repaint();
        }
    }
    if (fileMax != 0) {
        fUi->DownloadedLbl->setText(QStringLiteral("So far ") + kiloBytes(Progress));
        const int percent = seekwell::downloadPercent(Progress, fileMax);
        // With 2000 bytes in all, 500 to 519 received give 25, so the bar is redrawn only at 520.
        if (percent > filePercent) {
            filePercent = percent;
            fUi->AdvProgressBar1->setValue(percent);
            fUi->AdvProgressBar1->repaint();
        }
    }
}

void TProgressForm::fileNamed(const QString &localFileName)
{
    fUi->FileLbl->setText(localFileName);
    // Nothing has entered the event loop yet, so the name is painted at once.
    repaint();
}

void TProgressForm::progressed(qint64 received, qint64 total, const QString &status)
{
    URL_OnDownloadProgress(received, total, status);
}
