/*
 * Lets the user change one drawing scale held in the shared view settings. The settings keep a
 * factor, the slider a whole percent: showPurposeScale carries the factor to the slider silently,
 * while a slider move runs through ScaleSliderPositionChanged to setPurposeScale and then
 * scaleChanged. Closing only hides the dialog and posts a message to the owner. openScaleDlg and
 * releaseScaleDlg share the caller's QPointer, which decides whether a dialog is made or reused.
 */
#include "window/forms/uScaleDlg.h"

#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"
#include "foundation/uHelp.h"
#include "ui_uScaleDlg.h"
#include "window/uWindowMessages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

constexpr int kHelpContext = 280;
constexpr TColor kDialogColour = 11464439;

} // namespace

TScaleDlg::TScaleDlg(QWidget *owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TScaleDlg>())
{
    fUi->setupUi(this);
    setFixedSize(268, 150);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(kDialogColour));
    setPalette(colours);
    setAutoFillBackground(true);
    // Connected after setupUi, so values the form sets up on the slider are not written to the
    // settings.
    connect(fUi->ScaleSlider, &QSlider::valueChanged, this, &TScaleDlg::ScaleSliderPositionChanged);
    connect(fUi->Btn100, &QPushButton::clicked, this, [this] { Btn100Click(); });
    connect(fUi->CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

TScaleDlg::~TScaleDlg() = default;

QSlider *TScaleDlg::ScaleSlider() const
{
    return fUi->ScaleSlider;
}

QLabel *TScaleDlg::ScaleLabel() const
{
    return fUi->ScaleLabel;
}

QCheckBox *TScaleDlg::KeepCB() const
{
    return fUi->KeepCB;
}

QPushButton *TScaleDlg::Btn100() const
{
    return fUi->Btn100;
}

QPushButton *TScaleDlg::CloseBtn() const
{
    return fUi->CloseBtn;
}

void TScaleDlg::setScaleFor(TScaleFor value)
{
    fScaleFor = value;
    showPurposeScale();
}

void TScaleDlg::setIsFittedToPage(bool value)
{
    fIsFittedToPage = value;
    showPurposeScale();
}

double TScaleDlg::purposeScale() const
{
    const TViewAttributes &attributes = settings();
    switch (fScaleFor) {
    case sfPreview:
        return double(fIsFittedToPage ? attributes.printScale() : attributes.scaling());
    case sfMarriageNode:
        return double(attributes.graphScale());
    case sfScreen:
        break;
    }
    return double(attributes.scaling());
}

// The branches must pick the same setting as purposeScale, or the slider would read one scale and
// write another. Stored as a float, 0.7 reads back slightly below 0.7, hence the rounding in
// showPurposeScale.
void TScaleDlg::setPurposeScale(double scale)
{
    TViewAttributes &attributes = settings();
    if (fScaleFor == sfMarriageNode)
        attributes.setGraphScale(float(scale));
    else if (fScaleFor == sfPreview && fIsFittedToPage)
        attributes.setPrintScale(float(scale));
    else
        attributes.setScaling(float(scale));
}

void TScaleDlg::showPurposeScale()
{
    // Set from code, the slider must not report a move: the first real move would be lost if
    // the dialog ignored the first notification instead.
    {
        const QSignalBlocker quiet(fUi->ScaleSlider);
        // Rounded to the percent, so that 0.7 shows as 70.
        fUi->ScaleSlider->setValue(int(std::nearbyint(purposeScale() * 100.0)));
    }
    // With its signal blocked the slider cannot refresh the label. The text follows the slider, so
    // a stored 0.704 reads 70.0% and stays 0.704 until a change.
    updateLabel();
}

void TScaleDlg::updateLabel()
{
    const int position = fUi->ScaleSlider->value();
    fUi->ScaleLabel->setText(QString::asprintf("%5.1f", double(position)) + QLatin1Char('%'));
    fUi->ScaleSlider->setToolTip(QString::asprintf("%.2f", double(position) / 100.0));
}

void TScaleDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising;
    // refreshing then would undo a "Keep scale" tick that is stored only on closing.
    if (!event->spontaneous())
        FormShow();
}

void TScaleDlg::FormShow()
{
    showPurposeScale();
    fUi->KeepCB->setChecked(settings().KeepPrintScale());
}

void TScaleDlg::ScaleSliderPositionChanged(int position)
{
    updateLabel();
    setPurposeScale(position / 100.0);
    Q_EMIT scaleChanged();
}

void TScaleDlg::Btn100Click()
{
    // Stored before shown, because showPurposeScale reads the setting back. The slider stays
    // silent, so scaleChanged goes out once, from here.
    setPurposeScale(1.0);
    showPurposeScale();
    Q_EMIT scaleChanged();
}

void TScaleDlg::CloseBtnClick()
{
    close();
}

void TScaleDlg::HelpBtnClick()
{
    showHelpTopic(kHelpContext);
}

void TScaleDlg::reject()
{
    // QDialog's own reject would hide the window without a close event, skipping closeEvent's
    // work.
    close();
}

void TScaleDlg::closeEvent(QCloseEvent *event)
{
    // "Close", Escape, the system menu and the owner closing it all end here; the owner is told
    // once for each showing.
    if (isVisible()) {
        settings().setKeepPrintScale(fUi->KeepCB->isChecked());
        postWindowMessage(parentWidget(), kScaleDialogClosedMessage);
    }
    // QDialog::closeEvent is not called: it would call reject, which leads back to close.
    event->accept();
}

TScaleDlg *openScaleDlg(QPointer<TScaleDlg> &dialog,
                        QWidget *owner,
                        TScaleFor purpose,
                        bool fittedToPage,
                        const std::function<void()> &repaintOwner)
{
    // An open or merely hidden dialog keeps its first purpose, fitted flag and repaint routine;
    // the new arguments count only when one is made.
    if (!dialog) {
        dialog = new TScaleDlg(owner);
        dialog->setScaleFor(purpose);
        dialog->setIsFittedToPage(fittedToPage);
        QObject::connect(dialog, &TScaleDlg::scaleChanged, owner, repaintOwner);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void releaseScaleDlg(QPointer<TScaleDlg> &dialog)
{
    if (!dialog)
        return;
    dialog->close();
    dialog->deleteLater();
    // Deletion waits for the event loop, so the pointer is cleared now; otherwise openScaleDlg
    // could reuse a dialog about to vanish.
    dialog.clear();
}
